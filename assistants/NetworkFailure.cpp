/*
 * Tells connection and proxy failures from HTTP errors such as 404 by the numeric order of Qt's
 * error codes.
 */
#include "NetworkFailure.h"

namespace tonerwise {

bool isTransportFailure(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ConnectionRefusedError &&
           error <= QNetworkReply::UnknownProxyError;
}

} // namespace tonerwise
