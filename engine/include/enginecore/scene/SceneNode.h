#pragma once
// The least of a scene-graph node that a placeable object needs: one slot
// holding its local, world, inverse-world and render matrices and a link to
// the parent node. The owner keeps the world matrix current: every change of
// a local or world matrix is pushed down the owner's hierarchy at once, so a
// read never has to walk up.
#include "enginecore/math/Mtx34.h"

class CSceneNode {
public:
    const mtx34& GetLocal() const { return m_Local; }
    const mtx34& GetWorld() const { return m_World; }
    /// Computed on first use after a change: most moves never need it.
    const mtx34& GetInvWorld() const
    {
        if (!m_InvValid) {
            mtx34::inverse_of(m_InvWorld, m_World);
            m_InvValid = true;
        }
        return m_InvWorld;
    }
    const mtx34& GetRender() const { return m_Render; }
    CSceneNode* GetParent() const { return m_Parent; }

    /// Replaces the local matrix and derives the world ones from the parent.
    void SetLocal(const mtx34& local)
    {
        m_Local = local;
        Resolve();
    }
    /// Replaces the world matrix and derives the local one from the parent.
    void SetWorld(const mtx34& world)
    {
        m_World = world;
        if (m_Parent != nullptr)
            mtx34::multiply(m_Local, m_Parent->GetInvWorld(), world);
        else
            m_Local = world;
        UpdateInverse();
    }
    /// Recomputes the world matrices from the parent and the local matrix.
    void Resolve()
    {
        if (m_Parent != nullptr)
            mtx34::multiply(m_World, m_Parent->m_World, m_Local);
        else
            m_World = m_Local;
        UpdateInverse();
    }
    /// Hangs the node under `parent` (null: a root); refuses to hang it
    /// under itself or one of its own descendants.
    bool Link(CSceneNode* parent)
    {
        for (CSceneNode* walk = parent; walk != nullptr; walk = walk->m_Parent)
            if (walk == this)
                return false;
        m_Parent = parent;
        return true;
    }
    /// Hangs the node under `parent` when the caller has already ruled out a
    /// cycle.
    void LinkChecked(CSceneNode* parent) { m_Parent = parent; }
    void Unlink() { m_Parent = nullptr; }

private:
    void UpdateInverse()
    {
        m_InvValid = false;
        m_Render = m_World;
    }

    mtx34 m_Local;
    mtx34 m_World;
    mutable mtx34 m_InvWorld;
    mutable bool m_InvValid = true;
    mtx34 m_Render;
    CSceneNode* m_Parent = nullptr;
};
