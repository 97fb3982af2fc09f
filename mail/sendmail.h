#pragma once
// The hand-over of notices to the system's mail program (the sendmail
// interface), for the mail systems that on other desktops would be a mail
// client: each pending row becomes one complete message on the program's
// standard input.
#include <QDeadlineTimer>
#include <QString>

namespace vrn_mail {

// The mail program and where its path is set: the settings store, section
// "Settings", value "Sendmail".
QString SendmailProgram();
QString DefaultSendmailProgram();

// Sends every pending row, ordered by recipient, through the mail program
// started with "-oi -t" (an argument list, no shell). `htmlWithImportance`
// sends HTML or plain text by [HTML Format] with the importance as headers;
// otherwise every message is plain text. A row is marked sent when the
// program ended with status 0; a failure ends the run there and says so.
// Nothing is sent without a sender address (SenderAddress), nor after the
// deadline. Returns the number of rows sent.
int SendThroughSendmail(bool htmlWithImportance, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

} // namespace vrn_mail
