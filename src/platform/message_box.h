// Modal message boxes as the core sees them: a text, a caption, an icon and an
// OK button. The window installs a handler that shows real boxes; the tests
// install one that records; without a handler the message goes to stderr.
#pragma once

#include <functional>
#include <string>

namespace halvesk {

enum class MsgIcon { None, Warning, Error };

using MessageHandler = std::function<void(const std::string& text, const std::string& caption, MsgIcon icon)>;

// Shows a message and returns once the user has dismissed it.
void ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon);

// Replaces the handler; returns the previous one. An empty handler restores stderr.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace halvesk
