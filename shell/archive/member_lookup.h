// Finding a project member in the unpacked folder. The archives are made on Windows, where a name's
// case does not count, and the files keep the archive's spelling: every reader of a member
// (GUI.bin, Extend.bin, "Sub-macro #n.bin", pictures, sounds) finds it through here.
#pragma once

#include <QString>

namespace shell {

// The path of the member in the folder, its case ignored in the folder names too, or an empty
// string when there is none. The exact spelling wins; among other spellings the first in name
// order. A name with ".." or an absolute name finds nothing.
QString FindMember(const QString &folder, const QString &name);

// The member as FindMember finds it, or folder + "/" + name when there is none: the path a
// reader then fails on with its own message, and the path a writer creates.
QString MemberPath(const QString &folder, const QString &name);

} // namespace shell
