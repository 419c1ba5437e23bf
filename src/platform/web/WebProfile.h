#pragma once

#include <QByteArray>

class QWebEngineProfile;

// The one browsing profile every web view shares: kept in memory only (no cookies, cache or history
// survive the process) and locked down: pages get no access to local files, addresses with schemes the
// engine does not know are never handed to the desktop, and downloads are refused. Pictures and
// selections cannot be dragged out of a page, as a finger cannot. Pages show no scroll bars.
class WebProfile
{
public:
    // Created on first use, owned by the application object (pages must be gone before it is).
    static QWebEngineProfile* shared();
    // Empties the profile's HTTP cache (memory warnings).
    static void clearCache();
    // The engine's flag that lets all pages share at most `processes` renderer processes (the engine
    // otherwise starts one per site and page, hundreds of megabytes each); empty for no limit. It only
    // takes effect in the engine's flags before the first page exists: start-up puts it there, unless
    // the user set the flags themselves.
    static QByteArray rendererLimitFlag(int processes);
    // The engine's flags variable read at start-up.
    static const char* flagsVariable() { return "QTWEBENGINE_CHROMIUM_FLAGS"; }
};
