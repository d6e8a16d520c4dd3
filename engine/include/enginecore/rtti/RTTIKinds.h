#pragma once
// The two creatable kinds of class description. A plain CRTTI creates
// nothing (the engine makes such objects itself); CRTTINative<T> makes a new
// T as a reflected object only; CRTTIGameScript<T> makes a new T for both
// creation calls. Neither adds data, so a description of any kind has the
// size of a plain one.
#include "enginecore/rtti/RTTI.h"

template <class T>
class CRTTINative : public CRTTI {
public:
    using CRTTI::CRTTI;
    CRTTIObject* CreateInstance() const override { return new T(); }
    IObject* CreateObject() const override { return nullptr; }
};

template <class T>
class CRTTIGameScript : public CRTTI {
public:
    using CRTTI::CRTTI;
    CRTTIObject* CreateInstance() const override { return new T(); }
    IObject* CreateObject() const override { return new T(); }
};
