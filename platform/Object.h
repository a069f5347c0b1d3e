// The base of the classes that workspace files archive: headers, settings and documents.
// Each names its class as the archive stores it and reads or writes itself; the base
// changes no archive byte.
#pragma once

#include "Archive.h"

class CObject { public: virtual ~CObject() = default; virtual const char* GetRuntimeClassName() const = 0; virtual void Serialize(CArchive&) {} };
