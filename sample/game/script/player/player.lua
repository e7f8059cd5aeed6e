-- The player's own events.  Coming back from death, the three ways the
-- revive box offers: back to the village's start, the same with full life
-- for the world's fee (the temporary task value 2, which the server sets)
-- while the money pays it, or standing up where he fell while the world's
-- count of such revives (the temporary task value 1, which the server sets
-- and the box shows) allows.  A way the player cannot take says why and
-- sends nothing: the box stays for another choice.
TASK_LOCAL_REVIVES = 1
TASK_REVIVE_FEE = 2

function OnRemoteRevive()
  return 1
end

function OnRemoteReviveEx()
  local fee = GetTaskTemp(TASK_REVIVE_FEE)
  if GetCash() < fee then
    Msg2Player("Không đủ " .. fee .. " lượng để về thành hồi phục.")
    return 0
  end
  return 1
end

function OnLocalRevive()
  if GetTaskTemp(TASK_LOCAL_REVIVES) <= 0 then
    Msg2Player("Đã hết lượt hồi sinh tại chỗ.")
    return 0
  end
  return 1
end

-- The other events the client gives the player's script: the sample world
-- has nothing to do when a character is picked or the player leaves, and
-- its server keeps no stalls.
function OnSelectNpc(npcId)
end

function OnLogout(value)
end

function OnCheckStall()
  return 0
end
