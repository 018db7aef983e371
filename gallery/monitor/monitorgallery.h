#pragma once

#include "gallery/gallerykit.h"
#include "platform/oracle/scripted/scriptedserver.h"

class TfmMonitor;

// What the monitor's gallery gives each family: the pictures, the scripted server and the frame, shown as
// `fmMonitor`. Each family's file shoots its windows with fixture data of its own.
struct MonitorGallery {
    gallery::Gallery& gallery;
    oracle::scripted::ScriptedServer& server;
    TfmMonitor& monitor;
};

// The fixture data of a family on the server, as its pictures show it (the freeze probe opens the windows
// on it too).
void scriptMonitorSessionsServer(oracle::scripted::ScriptedServer& server);
void scriptMonitorPerfServer(oracle::scripted::ScriptedServer& server);
void scriptMonitorChartServer(oracle::scripted::ScriptedServer& server);
void scriptMonitorStorageServer(oracle::scripted::ScriptedServer& server);
void scriptMonitorUsersServer(oracle::scripted::ScriptedServer& server);
void scriptMonitorAnalysisServer(oracle::scripted::ScriptedServer& server);

void shootMonitorShellWindows(MonitorGallery& monitor);
void shootMonitorSessionsWindows(MonitorGallery& monitor);
void shootMonitorUsersWindows(MonitorGallery& monitor);
void shootMonitorChartWindows(MonitorGallery& monitor);
void shootMonitorTraceWindows(MonitorGallery& monitor);
void shootMonitorPerfWindows(MonitorGallery& monitor);
void shootMonitorStorageWindows(MonitorGallery& monitor);
void shootMonitorAnalysisWindows(MonitorGallery& monitor);
