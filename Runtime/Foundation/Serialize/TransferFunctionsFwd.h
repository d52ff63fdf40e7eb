#pragma once
// Forward declarations for headers that only declare transfer entry points (Object's virtual passes).
class TypeTreeBuildTransfer;
class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapPPtrTransfer;
class GenerateIDFunctor;
class TypeTreeNode;
