/*
 * Gives the recorded stop reason: the window's reason when no signal asked, otherwise the signal's
 * name or number.
 */
#include "run/StopRequest.h"

#include <csignal>

QString StopRequest::reason() const {
    switch (const int signal = signalNumber()) {
    case 0: return reason_;
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}
