#include "ServiceBrowser.h"

#include "Abandonable.h"

#include <algorithm>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

namespace tonerwise::ServiceBrowser {

namespace {

using Clock = std::chrono::steady_clock;

// How long past the timeout the caller waits for a browse that has stopped
// answering: long enough for a healthy one to stop its browsers.
constexpr auto grace = std::chrono::milliseconds(500);

// The names one browser has seen, filled on Avahi's poll thread.
struct Collected {
    std::mutex lock;
    Names names;
    // Set when this browser's services are resolved too.
    AvahiClient* resolvingWith = nullptr;
    std::vector<AvahiServiceResolver*> resolvers; // only touched on the poll thread
    std::vector<Resolved> resolved;
};

// 127.0.0.0/8 or ::1.
bool isLoopback(const AvahiAddress* address) {
    if (!address)
        return false;
    if (address->proto == AVAHI_PROTO_INET)
        return (reinterpret_cast<const std::uint8_t*>(&address->data.ipv4.address)[0]) == 127;
    if (address->proto == AVAHI_PROTO_INET6) {
        const auto& bytes = address->data.ipv6.address;
        return std::all_of(bytes, bytes + 15, [](std::uint8_t b) { return b == 0; }) &&
               bytes[15] == 1;
    }
    return false;
}

void keepResolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                  const char* name, const char* type, const char* domain, const char*,
                  const AvahiAddress* address, uint16_t, AvahiStringList* txt,
                  AvahiLookupResultFlags, void* userdata) {
    if (event != AVAHI_RESOLVER_FOUND || !name || !type || !domain)
        return;
    Resolved one{.name = name, .type = type, .domain = domain, .loopback = isLoopback(address)};
    char numeric[AVAHI_ADDRESS_STR_MAX] = "";
    if (address && avahi_address_snprint(numeric, sizeof numeric, address))
        one.address = numeric;
    for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item))
        one.txt.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(item)),
                             avahi_string_list_get_size(item));
    auto* collected = static_cast<Collected*>(userdata);
    std::lock_guard guard(collected->lock);
    collected->resolved.push_back(std::move(one));
}

void collect(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
             AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
             AvahiLookupResultFlags, void* userdata) {
    if (event != AVAHI_BROWSER_NEW || !name)
        return;
    auto* collected = static_cast<Collected*>(userdata);
    {
        std::lock_guard guard(collected->lock);
        collected->names.insert(name);
    }
    if (collected->resolvingWith)
        if (auto* resolver = avahi_service_resolver_new(
                collected->resolvingWith, interface, protocol, name, type, domain,
                AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), keepResolved, collected))
            collected->resolvers.push_back(resolver);
}

void ignoreClientState(AvahiClient*, AvahiClientState, void*) {}

// No daemon on the bus and no bus at all look the same to the client.
std::string unavailable(int error) {
    if (error == AVAHI_ERR_NO_DAEMON)
        return "avahi-daemon is not running";
    return std::string("avahi-daemon cannot be used: ") + avahi_strerror(error);
}

// Delivers what was seen by the end before releasing the browsers and the
// client: those calls wait on the daemon, which may have stopped answering.
void runBrowsers(const std::vector<std::vector<std::string>>& groups,
                 const std::set<std::string>& resolve, Clock::time_point end,
                 const Abandonable::Delivery<Browse>& deliver) {
    Browse result{.seen = std::vector<Names>(groups.size())};
    AvahiThreadedPoll* poll = avahi_threaded_poll_new();
    if (!poll)
        return deliver(std::move(result));
    int error = 0;
    // Blocks without limit on a bus that accepts and never answers: the caller
    // stops waiting at its deadline.
    AvahiClient* client = avahi_client_new(avahi_threaded_poll_get(poll), AvahiClientFlags(0),
                                           ignoreClientState, nullptr, &error);
    if (!client) {
        avahi_threaded_poll_free(poll);
        result.unavailable = unavailable(error);
        return deliver(std::move(result));
    }
    std::list<Collected> collected; // stable addresses for the callbacks
    std::vector<AvahiServiceBrowser*> browsers;
    std::vector<std::vector<Collected*>> byGroup(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const auto& type : groups[g]) {
            Collected& one = collected.emplace_back();
            byGroup[g].push_back(&one);
            if (resolve.contains(type))
                one.resolvingWith = client;
            // Created before the poll starts, so no lock is needed here.
            if (auto* browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC,
                                                          AVAHI_PROTO_UNSPEC, type.c_str(), nullptr,
                                                          AvahiLookupFlags(0), collect, &one))
                browsers.push_back(browser);
        }
    bool polling = false;
    if (browsers.empty() && !collected.empty())
        result.unavailable = std::string("avahi-daemon refused to browse: ") +
                             avahi_strerror(avahi_client_errno(client));
    else
        polling = avahi_threaded_poll_start(poll) == 0;
    if (polling)
        std::this_thread::sleep_until(end);
    for (std::size_t g = 0; g < byGroup.size(); ++g)
        for (Collected* one : byGroup[g]) {
            std::lock_guard guard(one->lock);
            result.seen[g].insert(one->names.begin(), one->names.end());
            result.resolved.insert(result.resolved.end(), one->resolved.begin(),
                                   one->resolved.end());
        }
    deliver(std::move(result));
    if (polling)
        avahi_threaded_poll_stop(poll); // joins the poll thread: no callback after this
    for (Collected& one : collected)
        for (auto* resolver : one.resolvers)
            avahi_service_resolver_free(resolver);
    for (auto* browser : browsers)
        avahi_service_browser_free(browser);
    avahi_client_free(client);
    avahi_threaded_poll_free(poll);
}

} // namespace

Browse browse(const std::vector<std::vector<std::string>>& groups, double timeout,
              const std::set<std::string>& resolve) {
    auto span = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(timeout, 0.0)));
    auto end = Clock::now() + span;
    // Stuck inside Avahi's client: left behind; it owns its state.
    auto result = Abandonable::runDelivering<Browse>(
        [groups, resolve, end](const auto& deliver) { runBrowsers(groups, resolve, end, deliver); },
        end + grace);
    return result ? std::move(*result) : Browse{.seen = std::vector<Names>(groups.size())};
}

} // namespace tonerwise::ServiceBrowser
