#version 410 core

// A soft light over the keyboard: a faint base, plus for each of the last 32
// notes a bell of light around its key, as strong as the note is loud, that
// ebbs while the note sounds and dies out once released.
in vec2 fCoords;

// Per note: start (s), place (key x 3.5 + 10), volume, stop (s) or -1.
uniform vec4 uNotesAll[32];
uniform float uTransparency;
uniform float uTime; // seconds
uniform vec4 uColor;

out vec4 outColor;

const float FirstPlace = 10.0;
const float PlaceSpan = 87.0 * 3.5;
const float BellWidth = 0.012;  // of the box's width
const float Ebb = 4.0;          // seconds to half strength while held
const float Release = 0.6;      // seconds to die out

float Envelope(vec4 parNote)
{
	float age = uTime - parNote.x;
	if (parNote.z <= 0.0 || age < 0.0)
		return 0.0;
	float strength = Ebb / (Ebb + age);
	if (parNote.w >= 0.0)
		strength *= clamp(1.0 - (uTime - parNote.w) / Release, 0.0, 1.0);
	return strength * parNote.z;
}

void main()
{
	float light = 0.0;
	for (int i = 0; i < 32; ++i)
	{
		vec4 note = uNotesAll[i];
		float center = (note.y - FirstPlace) / PlaceSpan;
		float distance = (fCoords.x - center) / BellWidth;
		light += Envelope(note) * exp(-distance * distance);
	}
	float rise = 0.4 + 0.6 * fCoords.y; // stronger towards the keys' fronts
	float alpha = uColor.a * (1.0 + 6.0 * min(light, 1.5) * rise);
	outColor = vec4(uColor.rgb, clamp(alpha, 0.0, 1.0) * uTransparency);
}
