#pragma once
// The hand-over of notices to the system's mail program (the sendmail
// interface), for the mail systems that on other desktops would be a mail
// client: each pending row becomes one complete message on the program's
// standard input.
#include "mail/mailrun.h"

#include <QString>

namespace vrn_mail {

// The mail program and where its path is set: the settings store, section
// "Settings", value "Sendmail".
QString SendmailProgram();
QString DefaultSendmailProgram();

// Sends every pending row, ordered by recipient, through the mail program
// started with "-oi -f <sender> -t" (an argument list, no shell), in a
// process group of its own, with the whole message through a pipe on its
// standard input. Each row is claimed (NoticeClaims) just before it is
// offered; a row another sending holds is skipped. `htmlWithImportance`
// sends HTML or plain text by [HTML Format] with the importance as headers;
// otherwise every message is plain text. A row is marked sent only when the
// program, or what it started, consumed the whole message (however it read
// it: nothing of it was left in the pipe) and the program ended with status
// 0; any other end of a try counts an attempt, names the cause in `run` and
// ends the sending there (the rows after it are named as not offered). A
// program that cannot be started is offered nothing: no row counts an
// attempt. Before any other verdict, everything the program started is
// stopped where it is, whatever group or session each made, and then
// killed. A program still running at its limit (the hand-over's, or what is
// left of the run's) is ended so; once it has read the whole message, its
// limit is EndOfDataAnswerMs from then, and ended after that the row is
// given up as perhaps delivered. What a program that took the notice
// started is its own: left running, and not waited for. Nothing is sent
// without a sender address (SenderAddress). Returns the number of rows sent.
int SendThroughSendmail(bool htmlWithImportance, MailRun& run);

} // namespace vrn_mail
