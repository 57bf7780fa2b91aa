#pragma once

// The editor tests open real windows on the virtual X screen the test command starts. A desktop's
// window manager registers the atoms windows are described with (WM_STATE, _NET_WM_STATE, ...);
// JUCE only looks them up, and inside a plug-in it leaves X errors to the host, so on a bare
// virtual screen the first lookup of a missing atom would end the process. This registers them as
// a window manager would, once, and keeps the connection open so the server keeps them.
bool openVirtualScreen();
