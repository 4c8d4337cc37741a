import {
  addCustomHabit,
  canFinishHabits,
  habitTotal,
  isPresetDisabled,
  NO_HABITS,
  removeCustomHabit,
  REPLACE_HINT,
  togglePreset,
  type HabitChoices,
  type PresetKey,
} from './choices';

function picks(presets: PresetKey[], customHabits: string[] = []): HabitChoices {
  return { presets, customHabits };
}

describe('togglePreset', () => {
  it.each([
    ['appends an unchosen preset', picks(['work']), 'training', picks(['work', 'training'])],
    ['removes a chosen preset', picks(['work', 'training']), 'work', picks(['training'])],
    [
      'ignores a fourth pick',
      picks(['work', 'training', 'reading']),
      'morning',
      picks(['work', 'training', 'reading']),
    ],
    [
      'ignores a preset when own habits fill the list',
      picks(['work'], ['Journal', 'Walk']),
      'morning',
      picks(['work'], ['Journal', 'Walk']),
    ],
    [
      'still removes when the list is full',
      picks(['work', 'training'], ['Journal']),
      'training',
      picks(['work'], ['Journal']),
    ],
  ] as const)('%s', (_name, before, key, after) => {
    expect(togglePreset(before, key)).toEqual(after);
  });

  it('keeps the order in which presets were picked', () => {
    const chosen = (['reading', 'work', 'training'] as const).reduce(togglePreset, NO_HABITS);
    expect(chosen.presets).toEqual(['reading', 'work', 'training']);
  });
});

describe('addCustomHabit', () => {
  it.each([
    {
      name: 'appends trimmed text below the limit',
      before: picks(['work']),
      text: '  Journal ',
      after: picks(['work'], ['Journal']),
      hint: null,
    },
    {
      name: 'drops the most recent preset when the list is full',
      before: picks(['work', 'training', 'reading']),
      text: 'Journal',
      after: picks(['work', 'training'], ['Journal']),
      hint: REPLACE_HINT,
    },
    {
      name: 'keeps lists for a duplicate in another case, but still hints',
      before: picks(['work', 'training'], ['Journal']),
      text: 'journal',
      after: picks(['work', 'training'], ['Journal']),
      hint: REPLACE_HINT,
    },
    {
      name: 'never pushes out an own habit',
      before: picks([], ['A', 'B', 'C']),
      text: 'D',
      after: picks([], ['A', 'B', 'C', 'D']),
      hint: REPLACE_HINT,
    },
  ])('$name', ({ before, text, after, hint }) => {
    expect(addCustomHabit(before, text)).toEqual({ choices: after, hint });
  });

  it('ignores blank text', () => {
    expect(addCustomHabit(picks(['work']), '   ')).toBeNull();
  });
});

describe('habit step rules', () => {
  it('work, training and Journal make three and disable the other presets', () => {
    const chosen = addCustomHabit(picks(['work', 'training']), 'Journal')?.choices ?? NO_HABITS;
    expect(habitTotal(chosen)).toBe(3);
    expect(
      (['reading', 'supplements', 'morning'] as const).map((key) => isPresetDisabled(chosen, key)),
    ).toEqual([true, true, true]);
    expect(isPresetDisabled(chosen, 'work')).toBe(false);
    expect(canFinishHabits(chosen)).toBe(true);
  });

  it.each([
    [picks(['work']), false],
    [picks(['work', 'training']), true],
    [picks(['work'], ['A', 'B']), true],
    [picks([], ['A', 'B', 'C', 'D']), false],
  ])('total of %o allows finishing: %s', (chosen, allowed) => {
    expect(canFinishHabits(chosen)).toBe(allowed);
  });

  it('removes an own habit by position', () => {
    expect(removeCustomHabit(picks([], ['A', 'B', 'C', 'D']), 1)).toEqual(
      picks([], ['A', 'C', 'D']),
    );
  });
});
