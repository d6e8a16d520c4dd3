#pragma once
// The nine platform writers: each only names ClassWriterBase with its
// platform's layout columns.
#include "ClassWriterBase.h"

#define CLASS_WRITER_PLATFORM(NAME, ID)                                                                                \
    class NAME final : public ClassWriterBase {                                                                        \
    public:                                                                                                            \
        NAME() : ClassWriterBase(EClassWriterPlatform::ID) {}                                                          \
    };

CLASS_WRITER_PLATFORM(ClassWriterWin32, WIN32_)
CLASS_WRITER_PLATFORM(ClassWriterXenon, XENON)
CLASS_WRITER_PLATFORM(ClassWriterWin64, WIN64)
CLASS_WRITER_PLATFORM(ClassWriterCell, CELL)
CLASS_WRITER_PLATFORM(ClassWriterCafe, CAFE)
CLASS_WRITER_PLATFORM(ClassWriterDurango, DURANGO)
CLASS_WRITER_PLATFORM(ClassWriterOrbis, ORBIS)
CLASS_WRITER_PLATFORM(ClassWriterLinux32, LINUX32)
CLASS_WRITER_PLATFORM(ClassWriterLinux64, LINUX64)

#undef CLASS_WRITER_PLATFORM
