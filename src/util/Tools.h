#pragma once

#include <string>

// Small functions shared by the network code and the about boxes. Texts are byte
// strings; positions are 1-based, and 0 means "not found" unless said otherwise.

bool GetFileVersion(const std::string& fileName, int& major, int& minor, int& release, int& build);
// "2.0 Release 2005 Build 4" (long) or "2.0.2005.4" (short); empty without version data.
std::string GetFileVersionText(const std::string& fileName, bool longForm);
// The system name, the kernel's major.minor.patch and the kernel's version text.
std::string GetOSVersionText();

// False for the private and loop-back prefixes the peer exchange treats as unreachable.
bool IsPublicIP(const std::string& address);

// Who can reach a dotted IPv4 address: only this machine (127/8), only a private network
// (10/8, 172.16/12, 192.168/16, the shared 100.64/10, the link-local 169.254/16), or
// anyone. Unusable is anything else: not a plain address, 0/8, multicast and above.
enum class TAddressScope { Unusable, Loopback, Private, Public };
TAddressScope AddressScope(const std::string& address);
// Whether a host at other reaches address on a network that is not the Internet: both
// on this machine, or both on private networks.
bool ReachableLocally(const std::string& address, const std::string& other);

// Position of piece in text at or after start (start <= 0 counts as 1); 0 if none.
int PosFrom(const std::string& piece, const std::string& text, int start);
// Position of the last occurrence, overlapping hits included; -1 if none.
int LastPos(const std::string& piece, const std::string& text);
// Cuts text at the first separator: head gets what stood before it, text what follows.
// Without a separator the head is the whole text and the text becomes empty.
void SplitFirst(std::string& text, const std::string& separator, std::string& head);
// Takes out the first piece between opening and closing characters (see Tools.cpp).
void ExtractBetween(std::string& text, char opening, char closing, bool dropHead,
                    std::string& inner);
