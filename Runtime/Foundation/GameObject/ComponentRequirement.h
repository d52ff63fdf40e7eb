#pragma once

// The component requirement and conflict table: which component classes a game object must also have
// with a class, which it must not have, and which classes may appear more than once. Written as pairs
// of class names, resolved against the class registry and expanded to every derived class when first
// queried. Main thread only.

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"

typedef std::vector<int, StlAllocator<int, kMemResource>> ComponentClassIDList;

// The class's sorted list of required class IDs (empty when none).
const ComponentClassIDList& FindComponentRequirements(int classID);
// The class's sorted list of conflicting class IDs (empty when none).
const ComponentClassIDList& FindConflictingComponents(int classID);
// Whether the exact class may appear more than once on one game object.
bool DoesComponentAllowMultipleInclusion(int classID);

// Builds the table from the classes registered now (the queries build it on first use).
void BuildComponentRequirementTable();
// Forgets the table; the next query builds it again (after the class registry was rebuilt).
void ResetComponentRequirementTable();

// Start-up pair of the table's containers (memory label Resource).
void InitializeComponentRequirementTable();
void CleanupComponentRequirementTable();
