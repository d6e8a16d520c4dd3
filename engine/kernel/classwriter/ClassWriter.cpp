#include "ClassWriterPlatforms.h"

#include "ksl/string.h"

IClassWriter::~IClassWriter() = default;

ClassWriterObjectGuard::~ClassWriterObjectGuard()
{
    if (m_New)
        m_Writer->EndObject(m_Object);
}

ClassWriterClassGuard::~ClassWriterClassGuard()
{
    if (m_Writer != nullptr)
        m_Writer->EndClass(m_Block);
}

IClassWriter* CreateClassWriter(uint32_t platform)
{
    switch (platform) {
    case EClassWriterPlatform::WIN32_: return new ClassWriterWin32;
    case EClassWriterPlatform::XENON: return new ClassWriterXenon;
    case EClassWriterPlatform::WIN64: return new ClassWriterWin64;
    case EClassWriterPlatform::CELL: return new ClassWriterCell;
    case EClassWriterPlatform::CAFE: return new ClassWriterCafe;
    case EClassWriterPlatform::DURANGO: return new ClassWriterDurango;
    case EClassWriterPlatform::ORBIS: return new ClassWriterOrbis;
    case EClassWriterPlatform::LINUX32: return new ClassWriterLinux32;
    case EClassWriterPlatform::LINUX64: return new ClassWriterLinux64;
    default: return nullptr;
    }
}

void DestroyClassWriter(IClassWriter* writer) { delete writer; }

ksl::string GetPlatformName(uint32_t platform)
{
    const ClassWriterBase::SPlatformTraits* t = ClassWriterBase::Traits(platform);
    return ksl::string(t != nullptr ? t->m_Name : "Unknown_Platform");
}
