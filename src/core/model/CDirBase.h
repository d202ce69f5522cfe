#pragma once

// Common base of directories and subdirectories, so that a tree item or a frame
// can refer to either through one pointer.
class CDirBase {
public:
    enum Kind { KindDirectory = 0, KindSubdirectory = 2 };
    explicit CDirBase(Kind kind)
        : m_kind(kind)
    {
    }
    virtual ~CDirBase() = default;
    Kind dirKind() const { return m_kind; }

private:
    Kind m_kind;
};
