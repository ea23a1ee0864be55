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
// This is the peer exchange's own rough rule, which every peer applies alike (it counts
// 127.0.0.2 as public, so that peers on one machine can stand for the internet); where an
// address must really be reachable, use Platform::TNetAddress's scope.
bool IsPublicIP(const std::string& address);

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
