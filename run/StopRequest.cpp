#include "run/StopRequest.h"

#include "base/platform/Platform.h"

QString StopRequest::reason() const {
    const int signal = signalNumber();
    if (signal == 0) return reason_;
    using platform::StopRequest;
    for (const StopRequest request : {StopRequest::Terminate, StopRequest::Interrupt, StopRequest::HangUp})
        if (platform::stopSignalNumber(request) == signal) return QString::fromLatin1(platform::stopRequestName(request));
    return QStringLiteral("signal %1").arg(signal);
}
