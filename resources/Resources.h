#pragma once

// Registers every resource compiled into quorvel_resources (fonts, icons, brand
// pictures, translation catalogues, the audio clip). A static library's
// resources are not registered by themselves: programs and tests call this once
// before the first ":/..." path is used. Calling it again does no harm.
void QuorvelInitResources();
