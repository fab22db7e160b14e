// A callback with a single operation, shared through refptr<IListener>: the
// loops and the screen loader call it to tell their owner it is time to quit.
#pragma once

#include "utility/Sources/SmartPointer.h"

namespace Global
{
class IListener : public virtual SmartPointer
{
public:
    virtual ~IListener() {}

    virtual void Call() = 0;
};
} // namespace Global
