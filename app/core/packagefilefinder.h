#pragma once

#include <QString>
#include <QStringList>

// Where package files wait on the device, and which are there: the ".ipk" files in each
// folder that removable storage is mounted on ("/media/*", "/mnt/*") and in the user's
// home, and in the folders directly below each of them, but not deeper. Hidden folders are
// passed over, and the search is bounded, so that a card full of folders cannot stall it.
class PackageFileFinder
{
public:
    static constexpr int mostFiles = 200;
    static constexpr int mostFolders = 2000;

    // The folders searched on this device: each folder below the storage folders
    // (DevicePaths::storageFolders()), then the home.
    static QStringList searchFolders();
    // The package files in FOLDERS and in the folders directly below them, by path.
    static QStringList find(const QStringList &folders);
};
