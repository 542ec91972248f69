/*
 * Hands each message to one process-wide handler that can be swapped at run time, or prints
 * caption and text to stderr while none is set.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace halvesk {
namespace {
MessageHandler& Handler() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static MessageHandler handler;
  return handler;
}
}  // namespace

void ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon) {
  if (Handler()) {
    Handler()(text, caption, icon);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

MessageHandler SetMessageHandler(MessageHandler handler) {
  MessageHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

}  // namespace halvesk
