#pragma once

class TfmMain;

// Registers the tenant window's opener: the menu item "Instalations for more users" (shown in hosting mode).
void registerTenantWindows(TfmMain& main);
