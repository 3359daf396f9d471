#include "NameProbe.h"

#include "Abandonable.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace tonerwise::NameProbe {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough past the limit for a lookup that has ended to hand its answer
// over and release what it holds.
constexpr auto grace = std::chrono::milliseconds(250);

bool lookUp(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int looked = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (looked == 0)
        freeaddrinfo(found);
    return looked == 0;
}

// One host-name lookup's answer, given on Avahi's poll thread.
struct Answer {
    std::mutex lock;
    std::condition_variable given;
    std::optional<bool> found;
};

void keepAnswer(AvahiHostNameResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                const char*, const AvahiAddress*, AvahiLookupResultFlags, void* userdata) {
    auto* answer = static_cast<Answer*>(userdata);
    std::lock_guard guard(answer->lock);
    if (!answer->found)
        answer->found = event == AVAHI_RESOLVER_FOUND;
    answer->given.notify_all();
}

void ignoreClientState(AvahiClient*, AvahiClientState, void*) {}

// Delivers the answer by the end before releasing the resolver and the
// client: those calls wait on the daemon, which may have stopped answering.
void resolve(const std::string& host, Clock::time_point end,
             const Abandonable::Delivery<std::optional<bool>>& deliver) {
    AvahiThreadedPoll* poll = avahi_threaded_poll_new();
    if (!poll)
        return deliver(std::nullopt);
    int error = 0;
    AvahiClient* client = avahi_client_new(avahi_threaded_poll_get(poll), AvahiClientFlags(0),
                                           ignoreClientState, nullptr, &error);
    if (!client) {
        avahi_threaded_poll_free(poll);
        return deliver(std::nullopt);
    }
    Answer answer;
    // Created before the poll starts, so the callback cannot run yet.
    AvahiHostNameResolver* resolver =
        avahi_host_name_resolver_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, host.c_str(),
                                     AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), keepAnswer, &answer);
    bool polling = resolver && avahi_threaded_poll_start(poll) == 0;
    std::optional<bool> found;
    if (polling) {
        std::unique_lock guard(answer.lock);
        answer.given.wait_until(guard, end, [&] { return answer.found.has_value(); });
        // Not found in the time there was: for the user, not found.
        found = answer.found.value_or(false);
    }
    deliver(found);
    if (polling)
        avahi_threaded_poll_stop(poll); // joins the poll thread: no callback after this
    if (resolver)
        avahi_host_name_resolver_free(resolver);
    avahi_client_free(client);
    avahi_threaded_poll_free(poll);
}

// Avahi wants the name without the root's trailing dot.
std::string withoutRoot(std::string host) {
    if (host.ends_with('.'))
        host.pop_back();
    return host;
}

} // namespace

bool systemResolves(const std::string& host, std::chrono::milliseconds limit) {
    auto found = Abandonable::run([host] { return lookUp(host); }, Clock::now() + limit);
    return found.value_or(false);
}

std::optional<bool> avahiResolves(const std::string& host, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    auto found = Abandonable::runDelivering<std::optional<bool>>(
        [name = withoutRoot(host), end](const auto& deliver) { resolve(name, end, deliver); },
        end + grace);
    return found.value_or(std::nullopt);
}

} // namespace tonerwise::NameProbe
