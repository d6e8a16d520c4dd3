#pragma once
// The data-validation rule of game objects: a name must not start or end
// with a blank. CGSObject's class description registers the rule with the
// validator; the validator's object walk reports objects that break it.
#include "enginecore/Export.h"

class CGSObject;
class IBaseValidator;

/// The rule's issue name.
ENGINE_API extern const char* const GSOBJECT_NAME_RULE;
/// The condition the rule checks, as the validator shows it.
ENGINE_API extern const char* const GSOBJECT_NAME_CONDITION;

/// Registers the rule (severity warning); the class description calls it.
ENGINE_API void GSObjectRegisterValidation(IBaseValidator& validator);
/// Whether the object's name breaks the rule (an empty name does not).
ENGINE_API bool GSObjectHasBadName(const CGSObject& object);
/// Reports the object when its name breaks the rule; false when it does not
/// or the rule is not registered.
ENGINE_API bool GSObjectValidateName(const CGSObject& object, IBaseValidator& validator);
