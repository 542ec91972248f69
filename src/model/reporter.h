// The reports of a document or of the selection to those that listen.
//
// The order in which they hear a report is the reporter's, not the order in
// which they were made: first the keepers of state derived from the
// document (the editor's collected commands), then the views, each group in
// the order it subscribed. So a view always reads the derived state
// current, whenever it subscribed.
//
// A listener may leave while a report runs: the report goes on to those
// subscribed when it began that are still there. What a listener asks to
// be done after a report (AfterReport) runs once the report has reached
// every listener: a keeper that changes the selection while it hears that
// another level was opened lets every view hear the level first.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace halvesk {

enum class Listening { Keeper, View };

template <class Change>
class Reporter {
public:
  using Listener = std::function<void(const Change&)>;

  int Subscribe(Listener listener, Listening who = Listening::View) {
    (who == Listening::Keeper ? keepers_ : views_).emplace(next_, std::move(listener));
    return next_++;
  }
  void Unsubscribe(int token) {
    keepers_.erase(token);
    views_.erase(token);
  }

  void Send(const Change& change) {
    std::vector<int> tokens;
    for (const auto& [token, l] : keepers_) tokens.push_back(token);
    for (const auto& [token, l] : views_) tokens.push_back(token);
    ++depth_;
    try {
      for (const int token : tokens) {
        if (const auto k = keepers_.find(token); k != keepers_.end()) {
          Listener listener = k->second;  // a copy: the listener may leave while it runs
          listener(change);
        } else if (const auto v = views_.find(token); v != views_.end()) {
          Listener listener = v->second;
          listener(change);
        }
      }
    } catch (...) {
      // A listener that failed ends the report; what was to follow it
      // still runs, so that nothing stays held.
      if (--depth_ == 0) RunAfter();
      throw;
    }
    if (--depth_ == 0) RunAfter();
  }

  // Runs step once the report being sent has reached every listener; at
  // once when no report is being sent.
  void AfterReport(std::function<void()> step) {
    if (depth_ == 0) {
      step();
      return;
    }
    after_.push_back(std::move(step));
  }

private:
  void RunAfter() {
    while (!after_.empty()) {
      std::function<void()> next = std::move(after_.front());
      after_.erase(after_.begin());
      next();
    }
  }

  std::map<int, Listener> keepers_, views_;
  std::vector<std::function<void()>> after_;
  int next_ = 0;
  int depth_ = 0;
};

}  // namespace halvesk
