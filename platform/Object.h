// CObject: the base of the serialisable classes, created by their run-time class name.
#pragma once

class CArchive;

class CObject {
public:
    virtual ~CObject() = default;
    virtual const char* GetRuntimeClassName() const = 0;
    virtual void Serialize(CArchive&) {}
};
