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

void shootMonitorShellWindows(MonitorGallery& monitor);
void shootMonitorSessionsWindows(MonitorGallery& monitor);
void shootMonitorUsersWindows(MonitorGallery& monitor);
void shootMonitorChartWindows(MonitorGallery& monitor);
void shootMonitorTraceWindows(MonitorGallery& monitor);
void shootMonitorPerfWindows(MonitorGallery& monitor);
void shootMonitorStorageWindows(MonitorGallery& monitor);
void shootMonitorAnalysisWindows(MonitorGallery& monitor);
