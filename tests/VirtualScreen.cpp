/*
 * Reports whether an X display can be opened. It tries only once per process and keeps the
 * connection open. An unset or empty DISPLAY gives false without any attempt to connect.
 */
#include "VirtualScreen.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

bool openVirtualScreen()
{
    static Display* const display = []
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            return (Display*) nullptr;
        Display* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            return d;
        // Each atom is created on the server if missing, because only_if_exists is False. XSync
        // then waits until the server has handled the requests.
        for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                  "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                  "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (d, atom, False);
        XSync (d, False);
        return d;
    }();
    return display != nullptr;
}
