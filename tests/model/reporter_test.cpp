// Who hears a report, in which order, and what runs after it.
#include "model/reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace halvesk;

namespace {

TEST(Reporter, KeepersFirstThenViewsAndWhatFollowsAfterAll) {
  Reporter<int> reports;
  std::vector<std::string> heard;
  int late = -1;
  reports.Subscribe([&](const int&) { heard.push_back("view 1"); });
  const int leaving = reports.Subscribe([&](const int&) { heard.push_back("view 2"); });
  // Subscribed last, yet heard first: Listening::Keeper decides the turn, not the order of
  // subscribing.
  reports.Subscribe(
      [&](const int& n) {
        heard.push_back("keeper");
        reports.Unsubscribe(leaving);  // leaves before its turn: not called
        // The step runs once the keeper has returned and view 1 has been called, so n is copied
        // rather than relied on to outlive the report; heard and late outlive Send.
        reports.AfterReport([&, n] {
          heard.push_back("after");
          late = n;
        });
      },
      Listening::Keeper);
  reports.Send(7);
  EXPECT_EQ(heard, (std::vector<std::string>{"keeper", "view 1", "after"}));
  EXPECT_EQ(late, 7);

  // Outside a report, a step runs at once.
  bool ran = false;
  reports.AfterReport([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(Reporter, AFailingListenerStillLetsWhatFollowsRun) {
  Reporter<int> reports;
  bool after = false;
  reports.Subscribe(
      [&](const int&) {
        // Queued before the throw, so the step is already waiting when the exception leaves the
        // listener; Send must both run it and pass the exception on.
        reports.AfterReport([&] { after = true; });
        throw std::runtime_error("failed");
      },
      Listening::Keeper);
  EXPECT_THROW(reports.Send(1), std::runtime_error);
  EXPECT_TRUE(after);
  bool now = false;
  // Were the failed report still counted as running, this step would be queued and now would stay
  // false.
  reports.AfterReport([&] { now = true; });
  EXPECT_TRUE(now) << "no report is left open";
}

}  // namespace
