#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace net {

// The incoming chat box's behaviour: what goes into it and how, and where its view stands.
// The panel makes and places the box; this object takes it over and is its only writer.
class IncomingChat : public QObject {
    Q_OBJECT
public:
    explicit IncomingChat(QPlainTextEdit& box, QObject* parent = nullptr);

    // A chat message from the other side, its payload as it arrived.
    void peerSaid(const QString& payload);
    // The user's own line, as the user typed it.
    void userSaid(const QString& text);
    // A whole entry of the program's own (that the other side has left).
    void note(const QString& entry);
    // Empties the box.
    void clear();
    // The newest line of text at the bottom of the view.
    void scrollToEnd();

private:
    void add(const QString& entry);

    QPlainTextEdit& box_;
};

}  // namespace net
