#pragma once

#include <curl/curl.h>

// libcurl's functions, opened the first time a request needs them rather than when the
// program starts: libcurl brings some thirty libraries (TLS, Kerberos, LDAP, SSH) whose
// loading and set-up would otherwise delay the first window.
struct TCurlLibrary {
    CURL* (*EasyInit)();
    void (*EasyCleanup)(CURL*);
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...);
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...);
    CURLM* (*MultiInit)();
    CURLMcode (*MultiCleanup)(CURLM*);
    CURLMcode (*MultiAddHandle)(CURLM*, CURL*);
    CURLMcode (*MultiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*MultiPerform)(CURLM*, int*);
    CURLMcode (*MultiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
    CURLMsg* (*MultiInfoRead)(CURLM*, int*);
};

// The library, opened and globally set up on the first call; nullptr when it cannot be
// opened, and every request then fails. libcurl's global set-up is not safe while other
// threads use libcurl: make the first call on the main thread, before any request runs.
const TCurlLibrary* CurlLibrary();
