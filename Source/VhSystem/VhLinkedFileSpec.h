#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

// A file that may be redirected: a text file named like it with ".link" appended names, in its
// first line, the file to use instead.
class VhLinkedFileSpec : public VhFileSpec
{
public:
    VhLinkedFileSpec() = default;
    explicit VhLinkedFileSpec(const VhFileSpec& spec) : VhFileSpec(spec) {}

    // The file the link names (taken as a path as it stands), else this file itself.
    VhFileSpec GetTarget();
    // Reads the link file; false when there is none or it cannot be read. A link file without a
    // line gives an empty target.
    bool ResolveLink();
    const VhString& GetLinkTarget() const { return m_Target; }

private:
    VhString m_Target;
};
