#pragma once
// What the executable hands to start-up to show how far it got.
#include "enginecore/Export.h"

class ENGINE_API IProgressIndicator {
public:
    virtual ~IProgressIndicator();
    virtual void SetText(const char* text) = 0;
};
