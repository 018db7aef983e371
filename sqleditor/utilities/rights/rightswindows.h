#pragma once

class TfmMain;

// "Grant/Revoke rigjts": the picker of the open rights windows, or a new one.
void registerRightsWindows(TfmMain& main);
