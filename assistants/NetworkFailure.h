// How the assistants tell a failed exchange from an answer they did not like.
#pragma once

#include <QNetworkReply>

namespace tonerwise {

// Failures below HTTP: nothing usable came back from the other end (refused,
// closed, not found, timed out or aborted, secure-connection failure, proxy).
bool isTransportFailure(QNetworkReply::NetworkError error);

} // namespace tonerwise
