#pragma once

#include <string>

// The one way the system shows a message: a modal box with the text, the title and one OK
// button. Returns when the user has closed it.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};
