#pragma once
// Where the program finds its files. The data folder holds what ships with the program and is
// only read (language/, webscript/, insite/): <prefix>/share/halvora when installed, the
// source tree when run from a build. The user folder holds what the program writes
// (myapp.ini, Openfile.ini, db/, session/, the user's template copies, the key file):
// $HALVORA_HOME when set, else $XDG_CONFIG_HOME/halvora (default ~/.config/halvora).

#include <QString>

namespace halvora::AppPaths {

QString dataDir();
QString userDir();  // created with mode 0700 on first use

QString dataFile(const QString &relative);
QString userFile(const QString &relative);

// A sub-folder of the user folder, created with mode 0700 when missing.
QString userSubDir(const QString &name);

QString settingsFile();  // myapp.ini

// Creates `path` (and missing parents) with mode 0700 for the last component.
bool makePrivateDir(const QString &path);

} // namespace halvora::AppPaths
