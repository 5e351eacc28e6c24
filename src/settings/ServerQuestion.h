// The question when the choice lists cannot be had from a server: leave, name another server,
// or work on the local machine.
#pragma once

#include <QString>

class QWidget;

class ServerQuestion
{
public:
    enum class Answer { Leave, OtherServer, LocalPc };
    struct Reply {
        Answer answer = Answer::Leave;
        QString address; // the server to use: another one given, or empty for the local machine
    };

    // Asks about failedServer, which failed with error; for another server, also its address
    // (cancelling that is leaving).
    static Reply ask(QWidget *parent, const QString &failedServer, const QString &error);
};
