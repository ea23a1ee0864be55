/*
 * Plays a home router for the tests: it answers NAT-PMP over UDP, UPnP control requests over HTTP
 * and SSDP searches, each served by a thread of its own. NAT-PMP and UPnP work on one table of
 * forwardings, guarded by FLock together with the external address. Each start method binds its
 * socket on the caller's thread, so a taken address is reported at once, and then starts its
 * thread. Changes to the table are announced through Changed after the lock is released. Stop ends
 * and joins the threads; the start methods do not clear its flag, so an object serves one run.
 */
#include "StandInGateway.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int NatPmpPort = 5351;
// Names the service in every successful answer; the description below spells out the same type,
// and the two must agree.
constexpr char ServiceType[] = "urn:schemas-upnp-org:service:WANIPConnection:1";

// The nesting of gateway, WAN device and connection device is what a UPnP client walks to find the
// connection service. Of the paths named here just /ctl/IPConn has a handler in StartUpnp, and the
// two must stay the same. The paths are relative because the HTTP port may be chosen at run time.
const std::string RootDescription = R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<device>
<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
<friendlyName>Stand-in gateway</friendlyName>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>
<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL>
<SCPDURL>/WANCfg.xml</SCPDURL>
</service></serviceList>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>
<SCPDURL>/WANIPCn.xml</SCPDURL>
</service></serviceList>
</device></deviceList>
</device></deviceList>
</device>
</root>
)";

// Finds an argument by plain text search, not by parsing XML: the opening tag must have no prefix
// or attributes, and entities stay undecoded. A missing or unclosed argument gives an empty
// string, which the callers' atoi turns into 0.
std::string Argument(const std::string& body, const std::string& name) {
    const std::string open = "<" + name + ">";
    const auto start = body.find(open);
    if (start == std::string::npos)
        return {};
    const auto end = body.find("</" + name + ">", start);
    if (end == std::string::npos)
        return {};
    // For NewProtocol holding TCP the opening tag has 13 characters and the closing tag begins 16
    // after start, so 3 characters are taken.
    return body.substr(start + open.size(), end - start - open.size());
}

std::string Envelope(const std::string& inner) {
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
           inner + "</s:Body></s:Envelope>\r\n";
}

std::string Answer(const std::string& action, const std::string& values) {
    return Envelope("<u:" + action + "Response xmlns:u=\"" + ServiceType + "\">" + values +
                    "</u:" + action + "Response>");
}

// Builds the body alone; the caller must also set the HTTP status to 500.
std::string Fault(int code, const char* text) {
    return Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                    "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                    std::to_string(code) + "</errorCode><errorDescription>" + text +
                    "</errorDescription></UPnPError></detail></s:Fault>");
}

// The value goes in unescaped. A description from a request was read undecoded by Argument, so it
// returns in the form it came in.
std::string Value(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + value + "</" + name + ">";
}

// The time limit is not set here but on the socket, by BoundUdpSocket. When it passes the result
// is -1, which lets the serving loops look at FStopping again.
int ReceiveWithin(int socket, char* buffer, std::size_t size, sockaddr_in& from) {
    socklen_t length = sizeof from;
    return static_cast<int>(
        recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length));
}

} // namespace

struct TStandInGateway::TImpl {
    httplib::Server Http;
};

// Opens nothing yet. The first address is the one to listen on, the second is merely told to
// clients.
TStandInGateway::TStandInGateway(std::string address, std::string externalAddress)
    : FAddress(std::move(address)), FExternalAddress(std::move(externalAddress)),
      FImpl(std::make_unique<TImpl>()) {}

// The threads use this object, and destroying a std::thread that is still joinable would end the
// program.
TStandInGateway::~TStandInGateway() {
    Stop();
}

std::string TStandInGateway::ExternalAddress() const {
    std::lock_guard lock(FLock);
    return FExternalAddress;
}

void TStandInGateway::SetExternalAddress(const std::string& address) {
    std::lock_guard lock(FLock);
    FExternalAddress = address;
}

// Puts an entry in directly, replacing one with the same protocol and outside port. It ignores the
// mode and is not counted as a map request, so tests can prepare a table before the mapper starts.
void TStandInGateway::AddForwarding(const TForwarding& forwarding) {
    {
        std::lock_guard lock(FLock);
        FTable[{forwarding.Protocol, forwarding.ExternalPort}] = forwarding;
    }
    Changed();
}

// Returns a copy, so the caller can go through it while the serving threads change the table.
std::vector<TStandInGateway::TForwarding> TStandInGateway::Forwardings() const {
    std::lock_guard lock(FLock);
    std::vector<TForwarding> all;
    for (const auto& [key, forwarding] : FTable)
        all.push_back(forwarding);
    return all;
}

// Must be called without FLock, as Forwardings takes it. The handler runs on whichever thread made
// the change, a serving thread or the caller of AddForwarding.
void TStandInGateway::Changed() {
    if (OnForwardingsChanged)
        OnForwardingsChanged(Forwardings());
}

// shared: several listeners on the port (SSDP); otherwise the address must be free, so
// that tests running at once never share a stand-in.
static int BoundUdpSocket(const std::string& address, int port, bool shared) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (shared)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // 50 milliseconds: the longest a serving loop waits for a datagram before it checks whether to
    // stop.
    timeval timeout{0, 50000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The socket is bound before the thread starts, so a request sent right after the return waits in
// the socket until it is read.
bool TStandInGateway::StartNatPmp() {
    FNatPmpSocket = BoundUdpSocket(FAddress, NatPmpPort, false);
    if (FNatPmpSocket < 0)
        return false;
    FNatPmpThread = std::thread([this] { ServeNatPmp(); });
    return true;
}

void TStandInGateway::ServeNatPmp() {
    const auto started = std::chrono::steady_clock::now();
    while (!FStopping) {
        unsigned char request[64];
        sockaddr_in from{};
        const int size =
            ReceiveWithin(FNatPmpSocket, reinterpret_cast<char*>(request), sizeof request, from);
        // Passes over timeouts, datagrams too short to hold version and opcode, and versions other
        // than 0. In silent mode the request is read and dropped.
        if (size < 2 || request[0] != 0 || FMode == TMode::Silent)
            continue;
        const int op = request[1];
        const auto epoch = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                     std::chrono::steady_clock::now() - started)
                                                     .count());
        // An answer carries the opcode plus 128, so a TCP mapping request, 2, is answered with
        // 130. The result code in bytes 2 and 3 stays 0, meaning success, unless set below.
        unsigned char answer[16] = {0, static_cast<unsigned char>(128 + op)};
        const uint32_t epochNet = htonl(epoch);
        std::memcpy(answer + 4, &epochNet, 4);
        // The size of an address or error answer; a mapping answer is 16 bytes.
        std::size_t answerSize = 12;
        if (op == 0) {
            in_addr external{};
            inet_pton(AF_INET, ExternalAddress().c_str(), &external);
            // inet_pton has already put the address in network byte order, so it is copied without
            // conversion.
            std::memcpy(answer + 8, &external, 4);
        } else if ((op == 1 || op == 2) && size >= 12) {
            answerSize = 16;
            const std::string protocol = op == 1 ? "UDP" : "TCP";
            // Ports arrive high byte first: 7 and 184 make 7 * 256 + 184 = 1976.
            const int internalPort = request[4] << 8 | request[5];
            const int suggested = request[6] << 8 | request[7];
            // The bytes are widened before shifting, as a first byte of 128 or more would not fit
            // a signed int when shifted by 24.
            const uint32_t lifetime = static_cast<uint32_t>(request[8]) << 24 |
                                      static_cast<uint32_t>(request[9]) << 16 |
                                      static_cast<uint32_t>(request[10]) << 8 | request[11];
            // A NAT-PMP request does not name its client; the forwarding goes to the machine that
            // sent it.
            char clientText[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, clientText, sizeof clientText);
            const std::string client = clientText;
            int external = 0;
            if (FMode == TMode::Refuse) {
                // The outside port stays 0 and the table is not touched.
                answer[3] = 2; // not authorised
            } else {
                std::unique_lock lock(FLock);
                // Looks for what this client already has for the same inside port, so that a
                // renewal, or a new run of the program, keeps its outside port.
                for (auto it = FTable.begin(); it != FTable.end(); ++it)
                    if (it->second.Protocol == protocol && it->second.InternalClient == client &&
                        it->second.InternalPort == internalPort) {
                        external = it->second.ExternalPort;
                        // A lifetime of 0 asks for removal. The erased iterator is invalid, so the
                        // loop must end right after.
                        if (lifetime == 0)
                            FTable.erase(it);
                        break;
                    }
                if (lifetime > 0) {
                    ++FMapRequests;
                    if (external == 0) {
                        // A new entry gets the suggested port, or the inside port when none is
                        // suggested, and counts up past taken ones: with TCP 1976 held by another
                        // machine it gets 1977.
                        external = suggested > 0 ? suggested : internalPort;
                        while (FTable.count({protocol, external}))
                            ++external;
                    }
                    FTable[{protocol, external}] = {protocol,  external,
                                                    client,    internalPort,
                                                    "NAT-PMP", static_cast<int>(lifetime)};
                } else {
                    // Counted even when there was nothing to remove; the answer then has outside
                    // port 0 as well.
                    ++FUnmapRequests;
                    external = 0;
                }
                // Released by hand because Changed locks again.
                lock.unlock();
                Changed();
            }
            // Split high byte first, so 1976 goes out as 7 and 184. The lifetime after the ports
            // is granted just as asked.
            answer[8] = static_cast<unsigned char>(internalPort >> 8);
            answer[9] = static_cast<unsigned char>(internalPort);
            answer[10] = static_cast<unsigned char>(external >> 8);
            answer[11] = static_cast<unsigned char>(external);
            const uint32_t lifetimeNet = htonl(lifetime);
            std::memcpy(answer + 12, &lifetimeNet, 4);
        } else {
            // Mapping requests shorter than 12 bytes end up here too.
            answer[3] = 5; // unsupported opcode
        }
        // Sent from the socket that received the request, so the answer comes from the address and
        // port the client asked.
        sendto(FNatPmpSocket, answer, answerSize, 0, reinterpret_cast<sockaddr*>(&from),
               sizeof from);
    }
}

bool TStandInGateway::StartUpnp(int port) {
    httplib::Server& http = FImpl->Http;
    http.Get("/rootDesc.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(RootDescription, "text/xml");
    });
    http.Post("/ctl/IPConn", [this](const httplib::Request& request, httplib::Response& response) {
        // The header holds the service type, a hash and the action, usually in quotes. The part
        // after the hash is kept and the closing quote removed, leaving for example
        // AddPortMapping. Without a hash the action is empty and Soap answers with fault 401.
        std::string action = request.get_header_value("SOAPAction");
        const auto hash = action.find('#');
        action = hash == std::string::npos ? std::string{} : action.substr(hash + 1);
        std::erase(action, '"');
        int status = 200;
        const std::string body = Soap(action, request.body, status);
        response.status = status;
        response.set_content(body, "text/xml; charset=\"utf-8\"");
    });
    // Binding here makes the port known before DescriptionUrl is used; port 0 lets the system
    // choose a free one.
    FHttpPort = port == 0 ? http.bind_to_any_port(FAddress)
                          : (http.bind_to_port(FAddress, port) ? port : -1);
    if (FHttpPort <= 0)
        return false;
    FHttpThread = std::thread([this] { FImpl->Http.listen_after_bind(); });
    // Returns once the server runs, so that a Stop straight afterwards has a running server to
    // end.
    while (!FImpl->Http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Needs a successful StartUpnp, which sets the port. SSDP answers carry this URL, so UPnP has to
// be started before searches are answered.
std::string TStandInGateway::DescriptionUrl() const {
    return "http://" + FAddress + ":" + std::to_string(FHttpPort) + "/rootDesc.xml";
}

// Carries out one control action and returns the answer's XML. The caller presets status to 200;
// each fault changes it to 500. The silent mode has no effect here.
std::string TStandInGateway::Soap(const std::string& action, const std::string& body, int& status) {
    if (action == "GetStatusInfo")
        return Answer(action, Value("NewConnectionStatus", "Connected") +
                                  Value("NewLastConnectionError", "ERROR_NONE") +
                                  Value("NewUptime", "100"));
    if (action == "GetExternalIPAddress")
        return Answer(action, Value("NewExternalIPAddress", ExternalAddress()));
    if (action == "AddPortMapping") {
        TForwarding wanted{Argument(body, "NewProtocol"),
                           std::atoi(Argument(body, "NewExternalPort").c_str()),
                           Argument(body, "NewInternalClient"),
                           std::atoi(Argument(body, "NewInternalPort").c_str()),
                           Argument(body, "NewPortMappingDescription"),
                           std::atoi(Argument(body, "NewLeaseDuration").c_str())};
        // Refusing concerns adding alone; deleting and listing still work in this mode.
        if (FMode == TMode::Refuse) {
            status = 500;
            return Fault(606, "Action not authorized");
        }
        {
            std::lock_guard lock(FLock);
            const auto found = FTable.find({wanted.Protocol, wanted.ExternalPort});
            // Another client's entry is a conflict, while the same client may overwrite its own,
            // which is how a renewal gets through.
            if (found != FTable.end() && found->second.InternalClient != wanted.InternalClient) {
                status = 500;
                return Fault(718, "ConflictInMappingEntry");
            }
            // Refused and conflicting requests returned earlier and are not counted.
            ++FMapRequests;
            FTable[{wanted.Protocol, wanted.ExternalPort}] = wanted;
        }
        Changed();
        return Answer(action, "");
    }
    if (action == "DeletePortMapping") {
        const std::string protocol = Argument(body, "NewProtocol");
        const int external = std::atoi(Argument(body, "NewExternalPort").c_str());
        bool erased = false;
        {
            std::lock_guard lock(FLock);
            // Counts the attempt, whether or not an entry is found.
            ++FUnmapRequests;
            erased = FTable.erase({protocol, external}) > 0;
        }
        if (!erased) {
            status = 500;
            return Fault(714, "NoSuchEntryInArray");
        }
        Changed();
        return Answer(action, "");
    }
    if (action == "GetGenericPortMappingEntry" || action == "GetSpecificPortMappingEntry") {
        TForwarding found;
        bool have = false;
        {
            std::lock_guard lock(FLock);
            if (action == "GetGenericPortMappingEntry") {
                const int index = std::atoi(Argument(body, "NewPortMappingIndex").c_str());
                // A client walks the table by asking for index 0, 1, 2 and so on. The check must
                // come first, since stepping past the end of the table is undefined.
                if (index >= 0 && index < static_cast<int>(FTable.size())) {
                    found = std::next(FTable.begin(), index)->second;
                    have = true;
                }
            } else {
                const auto it = FTable.find({Argument(body, "NewProtocol"),
                                             std::atoi(Argument(body, "NewExternalPort").c_str())});
                if (it != FTable.end()) {
                    found = it->second;
                    have = true;
                }
            }
        }
        if (!have) {
            status = 500;
            // Fault 713 tells a client walking by index that the list has ended; 714 says that the
            // one entry it named does not exist.
            return action == "GetGenericPortMappingEntry" ? Fault(713, "SpecifiedArrayIndexInvalid")
                                                          : Fault(714, "NoSuchEntryInArray");
        }
        // Both queries get the same full set of values. The lease is the duration last asked for,
        // as nothing here counts it down.
        return Answer(action, Value("NewRemoteHost", "") +
                                  Value("NewExternalPort", std::to_string(found.ExternalPort)) +
                                  Value("NewProtocol", found.Protocol) +
                                  Value("NewInternalPort", std::to_string(found.InternalPort)) +
                                  Value("NewInternalClient", found.InternalClient) +
                                  Value("NewEnabled", "1") +
                                  Value("NewPortMappingDescription", found.Description) +
                                  Value("NewLeaseDuration", std::to_string(found.Lease)));
    }
    status = 500;
    return Fault(401, "Invalid Action");
}

bool TStandInGateway::StartSsdp() {
    // Bound to all addresses, because searches are sent to the multicast group and not to the
    // router's own address. The port is shared, as other programs may listen for SSDP too.
    FSsdpSocket = BoundUdpSocket("0.0.0.0", 1900, true);
    if (FSsdpSocket < 0)
        return false;
    ip_mreq group{};
    inet_pton(AF_INET, "239.255.255.250", &group.imr_multiaddr);
    inet_pton(AF_INET, FAddress.c_str(), &group.imr_interface);
    // On failure the socket stays open until Stop closes it.
    if (setsockopt(FSsdpSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)
        return false;
    FSsdpThread = std::thread([this] { ServeSsdp(); });
    return true;
}

void TStandInGateway::ServeSsdp() {
    while (!FStopping) {
        char request[1500];
        sockaddr_in from{};
        // One byte is kept free for the terminating zero written below.
        const int size = ReceiveWithin(FSsdpSocket, request, sizeof request - 1, from);
        if (size <= 0 || FMode == TMode::Silent)
            continue;
        request[size] = '\0';
        // Other messages to the group, such as announcements, get no answer. What the search asks
        // for is not examined: any search is told of the gateway.
        if (std::strncmp(request, "M-SEARCH", 8) != 0)
            continue;
        const std::string answer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n"
                                   "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
                                   "USN: uuid:5ca1ab1e-0000-4000-8000-000000000001::"
                                   "urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\nEXT:\r\n"
                                   "SERVER: Linux UPnP/1.1 StandIn/1.0\r\nLOCATION: " +
                                   DescriptionUrl() + "\r\n\r\n";
        sendto(FSsdpSocket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
               sizeof from);
    }
}

// May be called again, as the destructor does after an explicit Stop: threads already joined and
// sockets set to -1 are passed over.
void TStandInGateway::Stop() {
    FStopping = true;
    // Ends listen_after_bind, without which joining the HTTP thread would wait forever.
    FImpl->Http.stop();
    for (std::thread* thread : {&FNatPmpThread, &FSsdpThread, &FHttpThread})
        if (thread->joinable())
            thread->join();
    // Closed after the joins, since a thread could otherwise still be using a descriptor whose
    // number has been given to something else.
    for (int* fd : {&FNatPmpSocket, &FSsdpSocket})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}
