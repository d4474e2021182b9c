#pragma once

// The enumerations of the counselling domain, in one place: a client's sex
// and study status, the activity a list asks for, and the sex a list of
// clients is narrowed to. Their texts and database values live beside the
// objects and data modules that use them.

enum class TSex { ksMale, ksFemale, ksDivers, ksNotNamed };
enum class TStudienstatus { ssWerber, ssStudent, ssFertig, ssUnbekannterStudent };
enum class TActiveStatus { asOnlyActive, asOnlyInactive, asAll };
enum class TFilterGeschlechtMask { fgAll, fgMale, fgFemale, fgDivers, fgNotNamed };
