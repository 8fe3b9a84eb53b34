#pragma once

#include "evaluate/MessageSink.h"

class QWidget;

// Shows each message in a modal QMessageBox: the given title, the text, one OK button.
class MessageBoxes : public MessageSink {
public:
    explicit MessageBoxes(QWidget* parent) : parent_(parent) {}
    void ShowMessage(const std::string& text, const std::string& title) override;

private:
    QWidget* parent_;
};
