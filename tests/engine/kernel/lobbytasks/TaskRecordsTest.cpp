#include "enginecore/kernel/lobbytasks/ClientTask.h"
#include "enginecore/kernel/lobbytasks/LobbyTask.h"
#include "enginecore/kernel/lobbytasks/MainThreadTask.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

SGameAddress SomeAddress()
{
    SGameAddress a;
    a.m_Ip = 0x0100007F;
    a.m_Port = 5000;
    a.m_SteamId = 77;
    return a;
}

SPlayerId SomePlayer()
{
    SPlayerId p;
    p.m_Id = 0x1234;
    p.m_Flags = SPlayerId::FLAG_VALID;
    return p;
}

} // namespace

TEST(LobbyTypes, EmptyAddressForm)
{
    const SGameAddress a;
    int32_t words[24];
    std::memcpy(words, &a, sizeof words);
    EXPECT_EQ(words[0], -1);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 43112);
    for (int i = 4; i < 24; ++i)
        EXPECT_EQ(words[i], 0) << i;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(SomeAddress().IsEmpty());
    EXPECT_EQ(offsetof(SGameAddress, m_SteamId), 88u);
}

TEST(LobbyTypes, PlayerIdsCompareOnLow48Bits)
{
    SPlayerId a = SomePlayer(), b = SomePlayer();
    b.m_Id |= 0xABCD000000000000ull;
    EXPECT_TRUE(a.IsSamePlayer(b));
    b.m_Id ^= 1;
    EXPECT_FALSE(a.IsSamePlayer(b));
    EXPECT_FALSE(SPlayerId().IsValid());
}

TEST(LobbyTypes, SearchResultDefaultsAndReset)
{
    SGameSearchResult r;
    EXPECT_EQ(r.m_Address.m_Port, 43112u);
    EXPECT_EQ(r.m_PingMs, -1);
    EXPECT_EQ(r.m_FoundTime, -1.0f);
    r.m_PingMs = 20;
    r.m_FoundTime = 3.0f;
    r.m_Address = SomeAddress();
    r.m_ServerName = u"host";
    r.m_Properties.push_back(SGameProperty());
    SGameSearchResult copy = r; // deep
    r.Reset();
    EXPECT_EQ(r.m_Address.m_Port, 43112u);
    EXPECT_EQ(r.m_PingMs, -1);
    EXPECT_EQ(r.m_FoundTime, -1.0f);
    EXPECT_TRUE(r.m_ServerName.empty());
    EXPECT_TRUE(r.m_Properties.empty());
    EXPECT_TRUE(copy.m_ServerName == u"host");
    EXPECT_EQ(copy.m_Properties.size(), 1u);
}

TEST(LobbyTask, ConstructorsSetTheirFields)
{
    const SGameAddress addr = SomeAddress();
    struct Case {
        const char* name;
        std::unique_ptr<ILobbyTask> task;
        int32_t kind, mode, pub, priv, clientIndex, team, reason;
        uint8_t flag;
        bool game;
    };
    Case cases[] = {
        {"leave", std::make_unique<SLeaveGameTask>(1, 42), 1, 0, 0, 0, -1, 0, 42, 1, false},
        {"join", std::make_unique<SJoinGameTask>(addr, 3), 2, 0, 0, 0, -1, 3, 0, 0, true},
        {"create", std::make_unique<SCreateGameTask>(1, 8, 2, 5), 3, 1, 8, 2, -1, 5, 0, 0, false},
        {"modify", std::make_unique<SModifyGameTask>(2, 6, 1), 8, 2, 6, 1, -1, 0, 0, 0, false},
        {"setting", std::make_unique<SApplySessionSettingTask>(1, 4, 4, 9, 1), 12, 1, 4, 4, -1, 0, 9, 1, false},
        {"cancelled", std::make_unique<SConnectionCancelledTask>(addr), 15, 0, 0, 0, -1, 0, 0, 0, true},
        {"suspend", std::make_unique<SSuspendGameTask>(), 4, 0, 0, 0, -1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ILobbyTask& t = *c.task;
        EXPECT_EQ(t.GetKind(), c.kind);
        EXPECT_EQ(t.GetLobbyMode(), c.mode);
        EXPECT_EQ(t.GetPublicSlots(), c.pub);
        EXPECT_EQ(t.GetSessionGeneration(), c.pub);
        EXPECT_EQ(t.GetPrivateSlots(), c.priv);
        EXPECT_EQ(t.GetClientIndex(), c.clientIndex);
        EXPECT_EQ(t.GetTeam(), c.team);
        EXPECT_EQ(t.GetReason(), c.reason);
        EXPECT_EQ(t.GetFlag(), c.flag);
        EXPECT_EQ(t.GetKeepLastSettings(), c.flag);
        EXPECT_EQ(t.GetGameAddress().IsEmpty(), !c.game);
        EXPECT_EQ(t.GetData(), nullptr);
        EXPECT_EQ(t.GetScanner(), nullptr);
        EXPECT_EQ(t.GetVisibility(), 0);
    }
}

TEST(LobbyTask, DataBlocksAreOwnedCopies)
{
    unsigned char block[5] = {1, 2, 3, 4, 5};
    std::unique_ptr<ILobbyTask> t = std::make_unique<SMigrateOnClientTask>(3, block, 5, SomeAddress(), 11);
    block[0] = 99;
    ASSERT_NE(t->GetData(), nullptr);
    EXPECT_NE(t->GetData(), block);
    EXPECT_EQ(t->GetDataSize(), 5u);
    EXPECT_EQ(t->GetData()[0], 1);
    EXPECT_EQ(t->GetSessionGeneration(), 11);
    EXPECT_EQ(t->GetClientIndex(), 3);
    EXPECT_EQ(t->GetKind(), ELobbyTask::MigrateOnClient);

    SMigrateOnClientTask empty(3, block, 0, SomeAddress(), 1);
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetDataSize(), 0u);
    SMigrateOnClientTask nullBlock(3, nullptr, 16, SomeAddress(), 1); // a size without a block holds nothing
    EXPECT_EQ(nullBlock.GetData(), nullptr);
    EXPECT_EQ(nullBlock.GetDataSize(), 0u);

    std::unique_ptr<IClientTask> c = std::make_unique<SMigrateSessionOnClientTask>(2, block, 3, SomeAddress());
    ASSERT_NE(c->GetData(), nullptr);
    EXPECT_EQ(c->GetDataSize(), 3u);
    EXPECT_EQ(c->GetData()[2], 3);
    SMigrateSessionOnClientTask none(2, block, 0, SomeAddress());
    EXPECT_EQ(none.GetData(), nullptr);
}

TEST(ClientTask, FreshRecordDefaults)
{
    const SLocalClientJoinedTask t;
    EXPECT_EQ(t.GetKind(), EClientTask::LocalClientJoined);
    EXPECT_EQ(t.GetClientIndex(), -1);
    EXPECT_EQ(t.GetLocalIndex(), -1);
    EXPECT_EQ(t.GetReason(), 93);
    EXPECT_TRUE(t.GetGameAddress().IsEmpty());
    EXPECT_EQ(t.GetGameAddress().m_Port, 43112u);
    EXPECT_EQ(t.GetGameAddress().m_Marker, -1);
    EXPECT_FALSE(t.GetPlayerId().IsValid());
    EXPECT_TRUE(t.GetName().empty());
}

TEST(ClientTask, ConstructorsSetTheirFields)
{
    const ksl::wstring name(u"Ann");
    SJoinRemoteClientTask j(1, 7, SomePlayer(), SomeAddress(), name, 0x1FF, 4);
    EXPECT_EQ(j.GetKind(), 1);
    EXPECT_EQ(j.GetLocalIndex(), 1);
    EXPECT_EQ(j.GetClientIndex(), 7);
    EXPECT_EQ(j.GetPlayerId().m_Id, 0x1234u);
    EXPECT_EQ(j.GetGameAddress().m_SteamId, 77u);
    EXPECT_TRUE(j.GetName() == u"Ann");
    EXPECT_EQ(j.GetFlag(), 0xFF); // read as a byte
    EXPECT_EQ(j.GetFlag2(), 0xFF);
    EXPECT_EQ(j.GetTeam(), 4);

    SLeaveRemoteClientTask l(5, 1, 12);
    EXPECT_EQ(l.GetKind(), 3);
    EXPECT_EQ(l.GetClientIndex(), 5);
    EXPECT_EQ(l.GetFlag(), 1);
    EXPECT_EQ(l.GetReason(), 12);

    SModifySessionTask m(10, 20);
    EXPECT_EQ(m.GetKind(), 13);
    EXPECT_EQ(m.GetValueD(), 10);
    EXPECT_EQ(m.GetValueE(), 20);

    EXPECT_EQ(SNewRemoteClientRejectedTask(SomePlayer(), 8).GetReason(), 8);
    EXPECT_EQ(SCheckCanConnectAnotherClientTask(SomePlayer(), 2).GetTeam(), 2);
    EXPECT_EQ(SRemoteClientLeftTask(6, 3).GetClientIndex(), 6);
    EXPECT_EQ(SJoinLocalClientTask(2).GetLocalIndex(), 2);
    EXPECT_EQ(SAddressChangedTask().GetKind(), 14);
}

TEST(MainThreadTask, ConstructorsAndDefaults)
{
    const SConnectedMainThreadTask c;
    EXPECT_EQ(c.GetKind(), EMainThreadTask::Connected);
    EXPECT_EQ(c.GetClientIndex(), -1);
    EXPECT_EQ(c.GetReason(), 93);
    EXPECT_EQ(c.GetSession().m_PingMs, -1);
    EXPECT_EQ(c.GetLocalClient(), nullptr);

    std::unique_ptr<IMainThreadTask> s = std::make_unique<SRemoteClientStartedJoiningMainThreadTask>(
        SomePlayer(), 4, SomeAddress(), ksl::wstring(u"Bo"), 2, 6);
    EXPECT_EQ(s->GetKind(), 1);
    EXPECT_EQ(s->GetClientIndex(), 4);
    EXPECT_TRUE(s->GetName() == u"Bo");
    EXPECT_EQ(&s->GetName2(), &s->GetName3());
    EXPECT_EQ(s->GetFlag(), 2);
    EXPECT_EQ(s->GetTeam(), 6);

    SProfileSaveFailureMainThreadTask f(3, 1);
    EXPECT_EQ(f.GetKind(), 22);
    EXPECT_EQ(f.GetProfileIndex(), 3);
    EXPECT_EQ(f.GetFlag2(), 1);
    SSessionCreateFailureMainThreadTask sf(2, 17);
    EXPECT_EQ(sf.GetMode(), 2);
    EXPECT_EQ(sf.GetReason(), 17);
    auto* client = reinterpret_cast<Net::ILobbyLocalClient*>(0x10);
    EXPECT_EQ(SReleaseNetworkObjectsMainThreadTask(client).GetLocalClient(), client);
    EXPECT_EQ(SProfileSaveSuccessMainThreadTask(5).GetKind(), 21);
}
