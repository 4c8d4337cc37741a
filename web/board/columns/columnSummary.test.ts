import { makeTask } from '../taskFixture';
import { summarizeColumn } from './columnSummary';

const day = (id: string, fields = {}) => makeTask(id, { columnId: 'onsdag', ...fields });

describe('summarizeColumn', () => {
  it('an open day counts active tasks and those done', () => {
    const summary = summarizeColumn(
      [day('a', { status: 'completed' }), day('b', { status: 'completed' }), day('c'), day('d')],
      false,
    );
    expect(summary).toMatchObject({
      complete: false,
      count: 4,
      activeDone: 2,
      showSchedule: true,
      showPlan: false,
      showOverview: false,
    });
  });

  it('a day with frozen tasks is complete, counts all tasks and keeps the schedule for new ones', () => {
    const frozen = { status: 'completed', archived: true } as const;
    const summary = summarizeColumn([day('a', frozen), day('b', frozen), day('c')], false);
    expect(summary).toMatchObject({
      complete: true,
      count: 3,
      showSchedule: true,
      showPlan: false,
      showOverview: true,
    });
    expect(summary.activeTasks.map((task) => task.id)).toEqual(['c']);
  });

  it.each([
    [[], false, { complete: false, count: 0, showSchedule: false, showPlan: true }],
    [[], true, { complete: true, showPlan: false, showOverview: true }],
    [[day('a'), day('b'), day('c')], false, { showPlan: true }],
  ])('%#: %o listed complete %s', (tasks, listed, expected) => {
    expect(summarizeColumn(tasks, listed)).toMatchObject(expected);
  });
});
