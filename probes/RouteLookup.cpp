/*
 * Sends the kernel one netlink route request and reads one reply. The library passes that reply to
 * onRoute, which hands its attributes to onAttribute; the interface index travels back through the
 * data pointer into an optional, and internetInterface turns it into a name.
 */
#include "RouteLookup.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <net/if.h>
#include <vector>

namespace tonerwise::RouteLookup {

namespace {

// Any address on the internet will do: only the route to it is looked up.
constexpr const char* publicAddress = "8.8.8.8";

using Socket = std::unique_ptr<mnl_socket, decltype(&mnl_socket_close)>;

int onAttribute(const nlattr* attribute, void* data) {
    if (mnl_attr_get_type(attribute) == RTA_OIF && mnl_attr_validate(attribute, MNL_TYPE_U32) >= 0)
        *static_cast<std::optional<unsigned>*>(data) = mnl_attr_get_u32(attribute);
    return MNL_CB_OK;
}

// The answer: one route, or an error message (no route: ENETUNREACH), which
// the library turns into a failed run.
int onRoute(const nlmsghdr* message, void* data) {
    const auto* route = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(message));
    // Any other kind of route, such as a blackhole, counts as handled but leaves the index empty,
    // which the caller reads as no interface.
    if (message->nlmsg_type != RTM_NEWROUTE || route->rtm_type != RTN_UNICAST)
        return MNL_CB_OK;
    return mnl_attr_parse(message, sizeof(rtmsg), onAttribute, data);
}

} // namespace

std::optional<std::string> internetInterface() {
    Socket socket(mnl_socket_open(NETLINK_ROUTE), mnl_socket_close);
    if (!socket || mnl_socket_bind(socket.get(), 0, MNL_SOCKET_AUTOPID) < 0)
        return std::nullopt;

    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    nlmsghdr* request = mnl_nlmsg_put_header(buffer.data());
    request->nlmsg_type = RTM_GETROUTE;
    request->nlmsg_flags = NLM_F_REQUEST;
    // The same 1 is given to mnl_cb_run below, which fails on a reply carrying another sequence
    // number.
    request->nlmsg_seq = 1;
    auto* route = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(rtmsg)));
    route->rtm_family = AF_INET;
    // All 32 bits count, so the lookup is for this single address and not for a network.
    route->rtm_dst_len = 32;
    in_addr destination{};
    inet_pton(AF_INET, publicAddress, &destination);
    mnl_attr_put(request, RTA_DST, sizeof destination, &destination);
    if (mnl_socket_sendto(socket.get(), request, request->nlmsg_len) < 0)
        return std::nullopt;

    // The request has been sent by now, so its buffer can take the reply.
    ssize_t received = mnl_socket_recvfrom(socket.get(), buffer.data(), buffer.size());
    std::optional<unsigned> index;
    if (received <= 0 ||
        mnl_cb_run(buffer.data(), static_cast<std::size_t>(received), 1,
                   mnl_socket_get_portid(socket.get()), onRoute, &index) < 0 ||
        !index)
        return std::nullopt;
    char name[IF_NAMESIZE] = {};
    // The name is a second lookup: an interface removed since the reply has none, and the result
    // is then empty.
    if (!if_indextoname(*index, name))
        return std::nullopt;
    return std::string(name);
}

} // namespace tonerwise::RouteLookup
