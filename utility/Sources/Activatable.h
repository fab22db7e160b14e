// The on/off flag of input listeners, UI components and UI controllers: an
// inactive one receives no input and is neither updated nor drawn. Derive from
// it virtually, so that an object with several such roles has one flag.
//
// The flag is plain: it is read and written on the render thread only.
#pragma once

namespace Global
{
class Activatable
{
public:
    Activatable()
        : FActivated(true)
    {
    }

    virtual ~Activatable() {}

    void Activate() { FActivated = true; }

    void Deactivate() { FActivated = false; }

protected:
    bool FActivated; // true from construction
};
} // namespace Global
