-- The task notebook: the player's tasks, told by the task values the server
-- sets.  Task (1, 1): the old man's wolf (1 once accepted, 2 once the wolf
-- is dead and the old man has paid).
TASK_GROUP = 1
TASK_WOLF = 1

-- Before any task, one line that tells where the first is to be had.
TASK_NONE = 99

-- The list: one line a task the player has taken.
function LoadTaskList(selected)
  if GetTask(TASK_GROUP, TASK_WOLF) > 0 then
    AddTaskNote(0, TASK_WOLF, "Sói hoang quấy phá làng", 1)
  else
    AddTaskNote(0, TASK_NONE, "Chưa nhận nhiệm vụ nào", 1)
  end
end

-- The introduction and the progress of the task chosen.
function LoadTaskIntro(id)
  if id == TASK_WOLF then
    AddTaskNote(1, id, "Lão nhân nhờ diệt con sói hoang đang quấy phá phía đông làng.")
    if GetTask(TASK_GROUP, TASK_WOLF) >= 2 then
      AddTaskNote(2, id, "Đã hoàn thành: Sói hoang đã bị diệt, Lão nhân đã trả công.")
    else
      AddTaskNote(2, id, "Đi về phía đông, diệt Sói hoang rồi quay lại gặp Lão nhân.")
    end
  elseif id == TASK_NONE then
    AddTaskNote(1, id, "Lão nhân trong làng đang cần người giúp.")
    AddTaskNote(2, id, "Nhấn chuột vào Lão nhân để nói chuyện và nhận nhiệm vụ.")
  end
end
