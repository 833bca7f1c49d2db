#pragma once
// How runProtocols builds the protocol object of a kind.
#include "engine/engine.h"

class Protocol;

using ProtocolFactory = Protocol* (*)(Engine* engine);

// Builds the protocol object of kind for engine; null when no class of that kind is built in.
Protocol* createProtocol(ProtocolKind kind, Engine* engine);

// Replaces the builder of one kind (null removes it). Tests install stand-in protocols here.
void setProtocolFactory(ProtocolKind kind, ProtocolFactory factory);

// The builders compiled into the engine (engine/protocolfactory.cpp).
ProtocolFactory defaultProtocolFactory(ProtocolKind kind);

// Tests only: the allocator tokenize uses for the array and its words (malloc by default);
// a stand-in that returns null simulates memory running out.
extern void* (*tokenAllocator)(size_t size);
