#pragma once
// Every message box of the program goes through ShowMessage: a modal box
// with one OK button of the error or information kind. Tests put a sink in
// its place that records the message instead of waiting for a click.
#include <QString>

#include <functional>

class QWidget;

namespace kelvora {

enum class MessageKind { Error, Information };

using MessageSink = std::function<void(MessageKind kind, const QString& text)>;

// Replaces the boxes with sink; an empty sink brings the boxes back.
void SetMessageSink(MessageSink sink);

void ShowMessage(QWidget* parent, MessageKind kind, const QString& text);

} // namespace kelvora
