#pragma once

// Hands the class callbacks of the 2D collider family (Collider2D, BoxCollider2D, CircleCollider2D,
// EdgeCollider2D, PolygonColliderBase2D, PolygonCollider2D) to the engine's module list.
void RegisterCollider2DClasses();
